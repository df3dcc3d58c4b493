#version 330 core
// A high-resolution picture in place of the camera picture, except where the game drew over it.
in vec2 v_texcoord0;
uniform sampler2D s_customBackground;
uniform usampler2D s_paletteTexture;
uniform usampler2D s_backgroundTexture;
uniform usampler2D s_originalBackground;
uniform vec4 u_customBackground;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    ivec2 size = textureSize(s_backgroundTexture, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    int current = int(texelFetch(s_backgroundTexture, texel, 0).r);
    int original = int(texelFetch(s_originalBackground, texel, 0).r);
    if (current != original)
        fragColour = vec4(paletteColour(current), 1.0);
    else
        fragColour = vec4(texture(s_customBackground, vec2(mix(u_customBackground.x, u_customBackground.y, v_texcoord0.x), v_texcoord0.y)).rgb, 1.0);
}
