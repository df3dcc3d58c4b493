#version 330 core
// Discs with x distances scaled for the screen's pixel shape; material 3 is lit like a sphere,
// material 2 is half transparent.
in vec2 v_shade;
in vec4 v_disc;
in vec2 v_position;
uniform usampler2D s_paletteTexture;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    vec2 d = vec2((v_position.x - v_disc.x) * 0.8333333, v_position.y - v_disc.y);
    if (length(d) > v_disc.z)
        discard;
    int material = int(v_disc.w + 0.5);
    int shade = int(v_shade.x * 15.0 + 0.001);
    if (material == 3)
        shade = clamp(shade + int(floor(d.x / max(v_disc.z, 1e-3) * 4.0 + 0.5)), 0, 15);
    int index = (int(v_shade.y * 15.0 + 0.001) << 4) + shade;
    fragColour = vec4(paletteColour(clamp(index, 0, 255)), material == 2 ? 0.5 : 1.0);
}
