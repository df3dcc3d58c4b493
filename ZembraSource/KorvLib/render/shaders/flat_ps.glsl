#version 330 core
in vec2 v_shade;
uniform usampler2D s_paletteTexture;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    int index = (int(v_shade.y * 15.0 + 0.001) << 4) + int(v_shade.x * 15.0 + 0.001);
    fragColour = vec4(paletteColour(clamp(index, 0, 255)), 1.0);
}
