#version 330 core
// Like flat, with the shade folded into 0..1 as a triangle wave.
in vec2 v_shade;
uniform usampler2D s_paletteTexture;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    float s = mod(v_shade.x, 2.0);
    if (s > 1.0)
        s = 2.0 - s;
    int index = (int(v_shade.y * 15.0 + 0.001) << 4) + int(s * 15.0 + 0.001);
    fragColour = vec4(paletteColour(clamp(index, 0, 255)), 1.0);
}
