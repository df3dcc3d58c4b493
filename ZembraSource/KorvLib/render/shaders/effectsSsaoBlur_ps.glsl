#version 330 core
// A 4 x 4 blur of the occlusion over samples of about the same depth, so edges stay sharp.
in vec2 v_texcoord0;
uniform sampler2D s_fxAO;
uniform sampler2D s_fxDepth;
uniform vec4 u_fxTexel; // 1 / half width, 1 / half height
uniform vec4 u_fxDepth;
layout(location = 0) out vec4 fragColour;

float engineDepth(vec2 uv) {
    float d = texture(s_fxDepth, uv).r;
    if (d >= 0.9999)
        return -1.0;
    if (u_fxDepth.x > 0.0)
        d = fract(d * u_fxDepth.x);
    float z = d * 40960.0;
    return z >= 1.0 && z <= 40000.0 ? z : -1.0;
}

void main() {
    float centre = engineDepth(v_texcoord0);
    float sum = 0.0, count = 0.0;
    if (centre >= 0.0)
        for (int y = -2; y <= 1; ++y)
            for (int x = -2; x <= 1; ++x) {
                vec2 uv = v_texcoord0 + vec2(x, y) * u_fxTexel.xy;
                float z = engineDepth(uv);
                if (z >= 0.0 && abs(z - centre) < 0.02 * centre) {
                    sum += texture(s_fxAO, uv).r;
                    count += 1.0;
                }
            }
    fragColour = vec4(vec3(count > 0.0 ? sum / count : 1.0), 1.0);
}
