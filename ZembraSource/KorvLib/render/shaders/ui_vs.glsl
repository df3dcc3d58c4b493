#version 330 core
// Full-picture quads in 320 x 200 units; depth at the near plane.
in vec3 a_position;
in vec2 a_texcoord0;
out vec2 v_texcoord0;

void main() {
    v_texcoord0 = a_texcoord0;
    gl_Position = vec4(a_position.x / 160.0 - 1.0, 1.0 - a_position.y / 100.0, -1.0, 1.0);
}
