#version 330 core
// A plain copy of a texture, times the brightness in u_fxComposite.w.
in vec2 v_texcoord0;
uniform sampler2D s_fxScene;
uniform vec4 u_fxComposite;
layout(location = 0) out vec4 fragColour;

void main() {
    vec4 c = texture(s_fxScene, v_texcoord0);
    fragColour = vec4(c.rgb * u_fxComposite.w, c.a);
}
