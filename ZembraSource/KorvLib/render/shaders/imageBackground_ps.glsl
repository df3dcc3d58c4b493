#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_backgroundTexture;
uniform vec4 u_fadeLevel;
layout(location = 0) out vec4 fragColour;

void main() {
    vec4 colour = texture(s_backgroundTexture, v_texcoord0);
    fragColour = vec4(colour.rgb * u_fadeLevel.x, colour.a);
}
