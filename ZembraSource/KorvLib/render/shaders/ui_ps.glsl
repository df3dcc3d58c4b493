#version 330 core
// The 8-bit text layer: index 0 shows what lies below.
in vec2 v_texcoord0;
uniform usampler2D s_backgroundTexture;
uniform usampler2D s_paletteTexture;
uniform vec4 u_fadeLevel;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    ivec2 size = textureSize(s_backgroundTexture, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    int index = int(texelFetch(s_backgroundTexture, texel, 0).r);
    if (index == 0)
        discard;
    fragColour = vec4(paletteColour(index) * u_fadeLevel.x, 1.0);
}
