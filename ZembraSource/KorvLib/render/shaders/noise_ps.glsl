#version 330 core
// The flat colour with its shade moved by a two-octave value noise.
in vec2 v_shade;
in vec4 v_noise;
uniform usampler2D s_noiseTexture;
uniform usampler2D s_paletteTexture;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

float lattice(ivec2 p) { return float(texelFetch(s_noiseTexture, p & 255, 0).r) / 255.0; }

float valueNoise(vec2 p) {
    ivec2 i = ivec2(floor(p));
    vec2 f = smoothstep(0.0, 1.0, fract(p));
    return mix(mix(lattice(i), lattice(i + ivec2(1, 0)), f.x), mix(lattice(i + ivec2(0, 1)), lattice(i + ivec2(1, 1)), f.x), f.y);
}

void main() {
    float cell = max(abs(v_noise.w), 1e-3);
    vec2 p = (v_noise.xy + vec2(v_noise.z * 0.37, v_noise.z * 0.61)) / cell;
    float n = mix(valueNoise(p), valueNoise(p * 2.0 + 17.0), 0.35);
    int shade = clamp(int(v_shade.x * 15.0 + 0.001 + (n - 0.5) * 3.0), 0, 15);
    int index = (int(v_shade.y * 15.0 + 0.001) << 4) + shade;
    fragColour = vec4(paletteColour(clamp(index, 0, 255)), 1.0);
}
