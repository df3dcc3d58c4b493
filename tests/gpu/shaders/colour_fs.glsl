#version 330 core
in vec4 v_color0;
layout(location = 0) out vec4 fragColour;

void main() {
    fragColour = v_color0;
}
