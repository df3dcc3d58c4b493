#version 330 core
// One step down the bloom chain: a 5-tap box, with a soft threshold on the first level that keeps
// only the bright 2D pictures (3D geometry gives black).
in vec2 v_texcoord0;
uniform sampler2D s_fxScene;
uniform sampler2D s_fxDepth;
uniform vec4 u_fxBloom; // texel of the source, threshold on (> 0)
uniform vec4 u_fxDepth;
layout(location = 0) out vec4 fragColour;

// The first level's program keeps only what glows; the others' (made with BLOOM_THRESHOLD 0) have
// none of that work, which a software rasteriser would do behind a false condition all the same.
#ifndef BLOOM_THRESHOLD
#define BLOOM_THRESHOLD 1
#endif
// Made with BLOOM_GEOMETRY 0 for the parts of the picture away from the 3D bodies: no depth to read.
#ifndef BLOOM_GEOMETRY
#define BLOOM_GEOMETRY 1
#endif

bool holdsGeometry(vec2 uv) {
    float d = texture(s_fxDepth, uv).r;
    if (d >= 0.9999)
        return false;
    if (u_fxDepth.x > 0.0)
        d = fract(d * u_fxDepth.x);
    float z = d * 40960.0;
    return z >= 1.0 && z <= 40000.0;
}

vec3 tap(vec2 uv) {
    vec3 c = texture(s_fxScene, uv).rgb;
    if (BLOOM_THRESHOLD == 0 || u_fxBloom.z <= 0.0)
        return c;
    const float threshold = 0.5, knee = 0.25;
    float b = max(c.r, max(c.g, c.b));
    if (b <= threshold - knee || (BLOOM_GEOMETRY != 0 && holdsGeometry(uv))) // too dark to glow: no need to read the depth
        return vec3(0.0);
    float s = clamp(b - threshold + knee, 0.0, 2.0 * knee);
    return c * (max(s * s / (4.0 * knee + 0.00001), b - threshold) / max(b, 0.00001));
}

void main() {
    vec2 t = u_fxBloom.xy;
    vec3 sum = tap(v_texcoord0) * 4.0 + tap(v_texcoord0 + vec2(-t.x, -t.y)) + tap(v_texcoord0 + vec2(t.x, -t.y)) +
               tap(v_texcoord0 + vec2(-t.x, t.y)) + tap(v_texcoord0 + vec2(t.x, t.y));
    fragColour = vec4(sum * 0.125, 1.0);
}
