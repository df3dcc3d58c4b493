#version 330 core
// An 8-bit index picture looked up in a palette texture of 3 x 256 bytes: colour i in row i.
in vec2 v_texcoord0;
uniform usampler2D s_index;
uniform usampler2D s_palette;
layout(location = 0) out vec4 fragColour;

void main() {
    ivec2 size = textureSize(s_index, 0);
    ivec2 texel = clamp(ivec2(v_texcoord0 * vec2(size)), ivec2(0), size - 1);
    int index = int(texelFetch(s_index, texel, 0).r);
    uvec3 rgb = uvec3(texelFetch(s_palette, ivec2(0, index), 0).r, texelFetch(s_palette, ivec2(1, index), 0).r,
                      texelFetch(s_palette, ivec2(2, index), 0).r);
    fragColour = vec4(vec3(rgb) / 255.0, 1.0);
}
