#version 330 core
// Masks and sprites: at the current depth slice when slices are on, else at the far plane.
in vec3 a_position;
in vec2 a_texcoord0;
uniform vec4 u_depthSlice;
out vec2 v_texcoord0;

void main() {
    v_texcoord0 = a_texcoord0;
    float depth = u_depthSlice.z > 0.5 ? u_depthSlice.x * u_depthSlice.y : 1.0;
    gl_Position = vec4(a_position.x / 160.0 - 1.0, 1.0 - a_position.y / 100.0, depth * 2.0 - 1.0, 1.0);
}
