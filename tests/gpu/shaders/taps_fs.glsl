#version 330 core
// Four filtered taps u_taps.z texels away diagonally (texels of s_image: u_taps.xy), plus s_other
// at the pixel's centre weighed by u_taps.w.
in vec2 v_texcoord0;
uniform sampler2D s_image;
uniform sampler2D s_other;
uniform vec4 u_taps;
layout(location = 0) out vec4 fragColour;

void main() {
    vec2 t = u_taps.xy * u_taps.z;
    vec4 sum = texture(s_image, v_texcoord0 + vec2(-t.x, -t.y)) + texture(s_image, v_texcoord0 + vec2(t.x, -t.y)) +
               texture(s_image, v_texcoord0 + vec2(-t.x, t.y)) + texture(s_image, v_texcoord0 + vec2(t.x, t.y));
    fragColour = mix(sum * 0.25, texture(s_other, v_texcoord0), u_taps.w);
}
