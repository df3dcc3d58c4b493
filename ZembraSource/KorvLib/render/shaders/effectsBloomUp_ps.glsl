#version 330 core
// One step up the bloom chain: an 8-tap tent of the smaller level, weighted, plus the level below.
in vec2 v_texcoord0;
uniform sampler2D s_fxScene;
uniform sampler2D s_fxBloom;
uniform vec4 u_fxBloom; // texel of s_fxScene, weight
layout(location = 0) out vec4 fragColour;

void main() {
    vec2 t = u_fxBloom.xy;
    vec3 sum = texture(s_fxScene, v_texcoord0 + vec2(2.0 * t.x, 0.0)).rgb + texture(s_fxScene, v_texcoord0 - vec2(2.0 * t.x, 0.0)).rgb +
               texture(s_fxScene, v_texcoord0 + vec2(0.0, 2.0 * t.y)).rgb + texture(s_fxScene, v_texcoord0 - vec2(0.0, 2.0 * t.y)).rgb;
    sum += 2.0 * (texture(s_fxScene, v_texcoord0 + vec2(t.x, t.y)).rgb + texture(s_fxScene, v_texcoord0 + vec2(-t.x, t.y)).rgb +
                  texture(s_fxScene, v_texcoord0 + vec2(t.x, -t.y)).rgb + texture(s_fxScene, v_texcoord0 + vec2(-t.x, -t.y)).rgb);
    fragColour = vec4(sum / 12.0 * u_fxBloom.z + texture(s_fxBloom, v_texcoord0).rgb, 1.0);
}
