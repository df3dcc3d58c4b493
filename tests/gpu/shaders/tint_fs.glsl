#version 330 core
// One colour for the whole draw, from a uniform.
uniform vec4 u_tint;
layout(location = 0) out vec4 fragColour;

void main() {
    fragColour = u_tint;
}
