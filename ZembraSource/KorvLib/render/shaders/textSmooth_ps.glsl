#version 330 core
// Smoothed texts: bilinear coverage of the inked texels, an antialiased edge at u_textStyle.z and a
// soft dark outline of strength u_textStyle.w; the colour of the nearest inked texel.
in vec2 v_texcoord0;
uniform usampler2D s_backgroundTexture;
uniform usampler2D s_paletteTexture;
uniform vec4 u_fadeLevel;
uniform vec4 u_textStyle;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

int indexAt(ivec2 texel, ivec2 size) { return int(texelFetch(s_backgroundTexture, clamp(texel, ivec2(0), size - 1), 0).r); }

void main() {
    ivec2 size = textureSize(s_backgroundTexture, 0);
    vec2 at = v_texcoord0 * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(at));
    vec2 f = at - vec2(base);
    int i00 = indexAt(base, size), i10 = indexAt(base + ivec2(1, 0), size);
    int i01 = indexAt(base + ivec2(0, 1), size), i11 = indexAt(base + ivec2(1, 1), size);
    float coverage = mix(mix(float(i00 != 0), float(i10 != 0), f.x), mix(float(i01 != 0), float(i11 != 0), f.x), f.y);
    int nearest = indexAt(ivec2(floor(v_texcoord0 * vec2(size))), size);
    if (nearest == 0)
        nearest = max(max(i00, i10), max(i01, i11));
    float edge = smoothstep(u_textStyle.z - 0.15, u_textStyle.z + 0.15, coverage);
    float outline = clamp(coverage * 2.0, 0.0, 1.0) * u_textStyle.w;
    float alpha = max(edge, outline);
    if (alpha <= 0.0 || nearest == 0)
        discard;
    vec3 colour = paletteColour(nearest) * u_fadeLevel.x * u_textStyle.x;
    fragColour = vec4(colour * (edge / max(alpha, 1e-4)), alpha * u_textStyle.y);
}
