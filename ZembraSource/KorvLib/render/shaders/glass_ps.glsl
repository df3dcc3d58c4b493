#version 330 core
// Glass: the scene's brightness behind it, rebuilt from the colours of the glass's palette bank.
in vec2 v_shade;
uniform sampler2D s_sceneCopy;
uniform usampler2D s_paletteTexture;
uniform vec4 u_glassParams;
uniform vec4 u_glassOrigin; // the scene's corner in its target, in fragment coordinates
layout(location = 0) out vec4 fragColour;

vec3 paletteColour(int index) {
    return vec3(texelFetch(s_paletteTexture, ivec2(0, index), 0).r, texelFetch(s_paletteTexture, ivec2(1, index), 0).r,
                texelFetch(s_paletteTexture, ivec2(2, index), 0).r) / 255.0;
}

float luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    float scene = luminance(texture(s_sceneCopy, (gl_FragCoord.xy - u_glassOrigin.xy) * u_glassParams.xy).rgb);
    int bank = int(v_shade.y * 15.0 + 0.5);
    int shift = u_glassParams.z > 0.5 ? int(v_shade.x * 15.0 + 0.5) : 0;
    float darkLum = -1.0, brightLum = 2.0;
    vec3 dark = vec3(0.0), bright = vec3(0.0);
    for (int i = 0; i < 16; ++i) {
        vec3 c = paletteColour(((bank << 4) + i + shift) & 255);
        float l = luminance(c);
        if (l <= scene && l > darkLum) { darkLum = l; dark = c; }
        if (l >= scene && l < brightLum) { brightLum = l; bright = c; }
    }
    vec3 colour;
    if (darkLum >= 0.0 && brightLum <= 1.0)
        colour = brightLum > darkLum ? mix(dark, bright, (scene - darkLum) / (brightLum - darkLum)) : dark;
    else if (brightLum <= 1.0)
        colour = brightLum > 0.0 ? bright * (scene / brightLum) : bright;
    else
        colour = dark;
    fragColour = vec4(colour, 1.0);
}
