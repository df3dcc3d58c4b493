#version 330 core
// Position through the view's transform, vertex colour passed on.
in vec3 a_position;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec4 v_color0;

void main() {
    v_color0 = a_color0;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
