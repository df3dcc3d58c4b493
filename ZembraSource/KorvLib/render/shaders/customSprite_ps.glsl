#version 330 core
// Sprite cells over a custom picture: cells equal to the reference picture show the custom picture.
in vec2 v_texcoord0;
uniform usampler2D s_spriteTexture;
uniform usampler2D s_paletteTexture;
uniform usampler2D s_originalBackground;
uniform sampler2D s_customBackground;
uniform usampler2D s_referenceTexture;
uniform vec4 u_customBackground;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

// Colour and coverage of one cell: the custom picture where it equals the reference.
vec4 cellColour(ivec2 texel, ivec2 size, vec2 customUv) {
    texel = clamp(texel, ivec2(0), size - 1);
    uvec2 cell = texelFetch(s_spriteTexture, texel, 0).rg;
    if (cell.g == 0u)
        return vec4(0.0);
    uvec2 reference = texelFetch(s_referenceTexture, texel, 0).rg;
    if (reference == cell)
        return vec4(texture(s_customBackground, customUv).rgb, 1.0);
    return vec4(paletteColour(int(cell.r)), 1.0);
}

void main() {
    ivec2 size = textureSize(s_spriteTexture, 0);
    vec2 customUv = vec2(mix(u_customBackground.x, u_customBackground.y, v_texcoord0.x), v_texcoord0.y);
    vec2 at = v_texcoord0 * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(at));
    vec2 f = at - vec2(base);
    vec4 c = mix(mix(cellColour(base, size, customUv), cellColour(base + ivec2(1, 0), size, customUv), f.x),
                 mix(cellColour(base + ivec2(0, 1), size, customUv), cellColour(base + ivec2(1, 1), size, customUv), f.x), f.y);
    if (c.a < 0.5)
        discard;
    fragColour = vec4(c.rgb / c.a, 1.0);
}
