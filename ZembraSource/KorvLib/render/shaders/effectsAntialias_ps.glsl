#version 330 core
// Fast approximate antialiasing, only where the pixel or a neighbour holds 3D geometry (depth).
in vec2 v_texcoord0;
uniform sampler2D s_fxScene;
uniform sampler2D s_fxDepth;
uniform vec4 u_fxTexel; // 1 / width, 1 / height
uniform vec4 u_fxDepth; // x: depth slices per unit (128) or 0
layout(location = 0) out vec4 fragColour;

bool holdsGeometry(vec2 uv) {
    float d = texture(s_fxDepth, uv).r;
    if (d >= 0.9999)
        return false;
    if (u_fxDepth.x > 0.0)
        d = fract(d * u_fxDepth.x);
    float z = d * 40960.0;
    return z >= 1.0 && z <= 40000.0;
}

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 t = u_fxTexel.xy;
    vec4 centre = texture(s_fxScene, v_texcoord0);
    bool geometry = false;
    for (int i = 0; i < 9 && !geometry; ++i)
        geometry = holdsGeometry(v_texcoord0 + vec2(i % 3 - 1, i / 3 - 1) * t);
    if (!geometry) {
        fragColour = centre;
        return;
    }
    // North is -v in picture terms; the texture may be stored bottom row first, which flips the
    // neighbours' names but not the result.
    float lumaNW = luma(texture(s_fxScene, v_texcoord0 + vec2(-1.0, -1.0) * t).rgb);
    float lumaNE = luma(texture(s_fxScene, v_texcoord0 + vec2(1.0, -1.0) * t).rgb);
    float lumaSW = luma(texture(s_fxScene, v_texcoord0 + vec2(-1.0, 1.0) * t).rgb);
    float lumaSE = luma(texture(s_fxScene, v_texcoord0 + vec2(1.0, 1.0) * t).rgb);
    float lumaM = luma(centre.rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    vec2 dir = vec2(lumaSW + lumaSE - lumaNW - lumaNE, lumaNW + lumaSW - lumaNE - lumaSE);
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.03125, 0.0078125);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(s_fxScene, v_texcoord0 - dir / 6.0).rgb + texture(s_fxScene, v_texcoord0 + dir / 6.0).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(s_fxScene, v_texcoord0 - dir * 0.5).rgb + texture(s_fxScene, v_texcoord0 + dir * 0.5).rgb);
    float lumaB = luma(b);
    fragColour = vec4((lumaB < lumaMin || lumaB > lumaMax) ? a : b, centre.a);
}
