#version 330 core
in vec3 a_position;
in vec2 a_texcoord0; // shade, ramp
in vec4 a_texcoord1; // centre x, centre y, radius, material
uniform vec4 u_depthSlice;
out vec2 v_shade;
out vec4 v_disc;
out vec2 v_position;

void main() {
    v_shade = a_texcoord0;
    v_disc = a_texcoord1;
    v_position = a_position.xy;
    float depth = (u_depthSlice.x + a_position.z / 40960.0) * u_depthSlice.y;
    gl_Position = vec4(a_position.x / 160.0 - 1.0, 1.0 - a_position.y / 100.0, depth * 2.0 - 1.0, 1.0);
}
