#version 330 core
// Sprite cells: colour index and opaque flag.
in vec2 v_texcoord0;
uniform usampler2D s_spriteTexture;
uniform usampler2D s_paletteTexture;
uniform vec4 u_spriteSize;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    ivec2 size = ivec2(u_spriteSize.xy);
    ivec2 texel = clamp(ivec2(v_texcoord0 * u_spriteSize.xy), ivec2(0), size - 1);
    uvec2 cell = texelFetch(s_spriteTexture, texel, 0).rg;
    if (cell.g == 0u)
        discard;
    fragColour = vec4(paletteColour(int(cell.r)), 1.0);
}
