#version 330 core
in vec2 v_texcoord0;
uniform usampler2D s_backgroundTexture;
uniform sampler2D s_paletteColours; // 256 x 1, the palette's colours
layout(location = 0) out vec4 fragColour;

void main() {
    ivec2 size = textureSize(s_backgroundTexture, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    fragColour = vec4(texelFetch(s_paletteColours, ivec2(int(texelFetch(s_backgroundTexture, texel, 0).r), 0), 0).rgb, 1.0);
}
