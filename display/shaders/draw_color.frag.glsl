#version 300 es
// Untextured: the interpolated colour.
precision highp float;

COLOR_INTERPOLATION in vec4 fragmentColor;
in vec3 fragmentTexCoord;

out vec4 pixel;

void main() { pixel = fragmentColor; }
