#version 330 core
// Ambient occlusion of the 3D bodies at half size: 12 rotated samples around each pixel's view
// position, weighed by how far they rise above its surface.
in vec2 v_texcoord0;
uniform sampler2D s_fxDepth;
uniform vec4 u_fxSsao;   // radius, strength, texture origin at the bottom left, unused
uniform vec4 u_fxCamera; // focal x, focal y, centre x, centre y
uniform vec4 u_fxTexel;  // 1 / render width, 1 / render height
uniform vec4 u_fxDepth;  // depth slices per unit (128) or 0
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

vec3 viewPosition(vec2 uv, float z) {
    float px = uv.x * 320.0;
    float py = u_fxSsao.z > 0.5 ? 200.0 - uv.y * 200.0 : uv.y * 200.0;
    return vec3((px - u_fxCamera.z) * z / u_fxCamera.x, (py - u_fxCamera.w) * z / u_fxCamera.y, z);
}

// The difference towards the neighbour whose depth is closer; a missing one gives the other side.
vec3 sideDifference(vec2 uv, vec3 p, vec2 step) {
    float z1 = engineDepth(uv + step), z0 = engineDepth(uv - step);
    bool has1 = z1 >= 0.0, has0 = z0 >= 0.0;
    if (has1 && (!has0 || abs(z1 - p.z) <= abs(z0 - p.z)))
        return viewPosition(uv + step, z1) - p;
    if (has0)
        return p - viewPosition(uv - step, z0);
    return vec3(0.0);
}

const vec2 kernel[12] = vec2[12](vec2(0.355512, -0.709318), vec2(-0.894878, 0.122717), vec2(0.263014, 0.394172),
                                 vec2(-0.366623, -0.674568), vec2(0.84289, 0.157139), vec2(-0.127852, 0.88961),
                                 vec2(0.693171, -0.526748), vec2(-0.643845, -0.398119), vec2(0.141613, 0.78975),
                                 vec2(-0.786443, 0.568012), vec2(0.5, -0.114112), vec2(-0.32163, 0.213853));

void main() {
    float z = engineDepth(v_texcoord0);
    if (z < 0.0) {
        fragColour = vec4(1.0);
        return;
    }
    vec3 p = viewPosition(v_texcoord0, z);
    vec3 n = cross(sideDifference(v_texcoord0, p, vec2(u_fxTexel.x, 0.0)), sideDifference(v_texcoord0, p, vec2(0.0, u_fxTexel.y)));
    n = dot(n, n) < 1e-12 ? vec3(0.0, 0.0, -1.0) : normalize(n);
    if (dot(n, p) > 0.0)
        n = -n; // towards the viewer
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    float angle = fract(float((pixel.x % 4) * 4 + (pixel.y % 4)) * 0.618034) * 6.2831853;
    mat2 rotation = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 radius = vec2(u_fxSsao.x * u_fxCamera.x / z / 320.0, u_fxSsao.x * u_fxCamera.y / z / 200.0);
    float occlusion = 0.0;
    for (int i = 0; i < 12; ++i) {
        vec2 uv = clamp(v_texcoord0 + rotation * kernel[i] * radius, 0.0, 1.0);
        float sz = engineDepth(uv);
        if (sz < 0.0)
            continue;
        vec3 v = viewPosition(uv, sz) - p;
        float distance = length(v);
        if (distance < 0.001)
            continue;
        occlusion += max(0.0, dot(v / distance, n) - 0.15) * clamp(1.0 - distance / u_fxSsao.x, 0.0, 1.0);
    }
    fragColour = vec4(vec3(clamp(1.0 - 2.0 * occlusion / 12.0 * u_fxSsao.y, 0.0, 1.0)), 1.0);
}
