#version 330 core
in vec2 v_texcoord0;
uniform usampler2D s_backgroundTexture;
uniform usampler2D s_paletteTexture;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    ivec2 size = textureSize(s_backgroundTexture, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    fragColour = vec4(paletteColour(int(texelFetch(s_backgroundTexture, texel, 0).r)), 1.0);
}
