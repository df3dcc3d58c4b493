#version 330 core
in vec2 v_texcoord0;
uniform sampler2D s_image;
layout(location = 0) out vec4 fragColour;

void main() {
    fragColour = texture(s_image, v_texcoord0);
}
