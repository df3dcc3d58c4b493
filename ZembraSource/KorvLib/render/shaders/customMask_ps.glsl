#version 330 core
// A custom mask: its coverage inside u_maskCrop, the custom picture's colour where the game did
// not draw over it.
in vec2 v_texcoord0;
uniform sampler2D s_maskTexture;
uniform usampler2D s_paletteTexture;
uniform usampler2D s_backgroundTexture;
uniform usampler2D s_originalBackground;
uniform sampler2D s_customBackground;
uniform vec4 u_maskCrop;
uniform vec4 u_customBackground;
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

void main() {
    vec2 customUv = vec2(mix(u_customBackground.x, u_customBackground.y, v_texcoord0.x), v_texcoord0.y);
    vec2 at = u_customBackground.z > 0.5 ? customUv : v_texcoord0;
    if (at.x < u_maskCrop.x || at.x > u_maskCrop.z || at.y < u_maskCrop.y || at.y > u_maskCrop.w)
        discard;
    vec2 inside = (at - u_maskCrop.xy) / max(u_maskCrop.zw - u_maskCrop.xy, vec2(1e-6));
    float coverage = u_customBackground.w > 0.5 ? texture(s_maskTexture, inside).a : texture(s_maskTexture, v_texcoord0).r;
    if (coverage <= 0.0)
        discard;
    ivec2 size = textureSize(s_backgroundTexture, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    int current = int(texelFetch(s_backgroundTexture, texel, 0).r);
    int original = int(texelFetch(s_originalBackground, texel, 0).r);
    vec3 colour = current != original ? paletteColour(current) : texture(s_customBackground, customUv).rgb;
    fragColour = vec4(colour, coverage);
}
