#version 330 core
in vec3 a_position;
in vec2 a_texcoord0;
uniform mat4 u_viewProj;
out vec2 v_texcoord0;

void main() {
    v_texcoord0 = a_texcoord0;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
