#version 330 core
// Texels 256 wide (0 = hole), or one colour with the 1 x 1 fallback; shaded through the shade table
// when it is there.
in vec4 v_texcoord0;
uniform usampler2D s_texels;
uniform usampler2D s_paletteTexture;
uniform usampler2D s_shades;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    ivec2 size = textureSize(s_texels, 0);
    int index;
    if (size.x == 1 && size.y == 1) {
        index = int(v_texcoord0.w + 0.5);
    } else {
        ivec2 texel = ivec2(int(floor(v_texcoord0.x)) & 255, clamp(int(floor(v_texcoord0.y)), 0, size.y - 1));
        index = int(texelFetch(s_texels, texel, 0).r);
        if (index == 0)
            discard;
    }
    index = clamp(index, 0, 255);
    if (textureSize(s_shades, 0).y >= 64)
        index = int(texelFetch(s_shades, ivec2(index, clamp(int(floor(v_texcoord0.z)), 0, 63)), 0).r);
    fragColour = vec4(paletteColour(index), 1.0);
}
