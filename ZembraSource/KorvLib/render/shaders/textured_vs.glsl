#version 330 core
in vec3 a_position;
in vec4 a_texcoord0; // u, v, shade row, colour
uniform vec4 u_depthSlice;
out vec4 v_texcoord0;

void main() {
    v_texcoord0 = a_texcoord0;
    float depth = (u_depthSlice.x + a_position.z / 40960.0) * u_depthSlice.y;
    gl_Position = vec4(a_position.x / 160.0 - 1.0, 1.0 - a_position.y / 100.0, depth * 2.0 - 1.0, 1.0);
}
