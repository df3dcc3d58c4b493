#version 330 core
// The window's picture: scene x occlusion + bloom, cigar smoke, film grain, scanlines and the fade.
in vec2 v_texcoord0;
uniform sampler2D s_fxScene;
uniform sampler2D s_fxBloom;
uniform sampler2D s_fxAO;
uniform vec4 u_fxComposite; // bloom weight, grain strength, grain seed, fade level
uniform vec4 u_fxGrain;     // grain cell size, scanline strength, scanline count, occlusion read (> 0)
uniform vec4 u_fxSmoke;     // centre and half size over 320 x 200
uniform vec4 u_fxSmokeTime; // seconds, texture origin at the bottom left
layout(location = 0) out vec4 fragColour;

// The parts this program holds, a bit each: occlusion 1, bloom 2, smoke 4, grain 8, scanlines 16.
// A program made without a part does none of its work: a software rasteriser runs the code behind
// a condition that no pixel meets all the same.
#ifndef COMPOSITE_PARTS
#define COMPOSITE_PARTS 31
#endif
#define HOLDS(part) ((COMPOSITE_PARTS & (part)) != 0)

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float hash(vec2 c) {
    vec3 f3 = fract(vec3(c.x, c.y, c.x) * 0.1031);
    vec3 k = f3 + dot(f3, f3.yzx + 33.33);
    return fract((k.x + k.y) * k.z);
}

float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), w.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), w.x), w.y);
}

float layeredNoise(vec2 p) {
    return 0.5 * valueNoise(p) + 0.3 * valueNoise(2.03 * p + 17.0) + 0.2 * valueNoise(4.01 * p + 41.0);
}

void main() {
    vec2 uv = vec2(v_texcoord0.x, u_fxSmokeTime.y > 0.5 ? 1.0 - v_texcoord0.y : v_texcoord0.y); // top left 0, 0
    vec3 c = texture(s_fxScene, v_texcoord0).rgb;
    if (HOLDS(1) && u_fxGrain.w > 0.0)
        c *= texture(s_fxAO, v_texcoord0).r;
    if (HOLDS(2) && u_fxComposite.x > 0.0)
        c += texture(s_fxBloom, v_texcoord0).rgb * u_fxComposite.x;
    vec2 q = ((floor(uv * vec2(320.0, 200.0)) + 0.5) / vec2(320.0, 200.0) - u_fxSmoke.xy) / max(u_fxSmoke.zw, vec2(1e-6));
    // The noise moves the edge by at most 0.35, so beyond 1.3 half sizes no smoke can show.
    if (HOLDS(4) && u_fxSmoke.z > 0.0 && dot(q, q) < 1.69) {
        float time = u_fxSmokeTime.x;
        float a = time * 0.25;
        q = mat2(cos(a), sin(a), -sin(a), cos(a)) * q;
        float d = length(q) + (layeredNoise(2.2 * q + vec2(0.03 * time, -0.04 * time)) - 0.5) * 0.7;
        float coverage = 0.35 * float(d < 0.95) + 0.3 * float(d < 0.82) + 0.35 * float(d < 0.68);
        float grey = luma(c) * 0.9 + 0.08;
        c = mix(c, vec3(grey), coverage * mix(0.55, 1.0, layeredNoise(3.5 * q + vec2(-0.02 * time, 0.03 * time))) * 0.9);
    }
    if (HOLDS(8) && u_fxComposite.y > 0.0) {
        vec2 cell = floor(gl_FragCoord.xy / u_fxGrain.x);
        vec2 seed = u_fxComposite.z * vec2(17.0, 59.0);
        float g = hash(cell + seed) + hash(cell * 1.37 + seed + 71.0) - 1.0;
        c += g * u_fxComposite.y * (0.4 + 0.6 * (1.0 - abs(2.0 * luma(c) - 1.0)));
    }
    if (HOLDS(16) && u_fxGrain.y > 0.0)
        c *= 1.0 - u_fxGrain.y * (0.5 - 0.5 * cos(fract(uv.y * u_fxGrain.z) * 6.2831853));
    c *= u_fxComposite.w;
    fragColour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
