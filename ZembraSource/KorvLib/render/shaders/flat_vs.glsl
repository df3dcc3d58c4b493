#version 330 core
// Primitives: 320 x 200 units, depth inside the current slice.
in vec3 a_position;
in vec2 a_texcoord0; // shade, ramp
uniform vec4 u_depthSlice;
out vec2 v_shade;

void main() {
    v_shade = a_texcoord0;
    float depth = (u_depthSlice.x + a_position.z / 40960.0) * u_depthSlice.y;
    gl_Position = vec4(a_position.x / 160.0 - 1.0, 1.0 - a_position.y / 100.0, depth * 2.0 - 1.0, 1.0);
}
