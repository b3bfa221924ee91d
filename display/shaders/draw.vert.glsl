#version 300 es
// The layer's vertices arrive transformed and lit (display/draw/ does the
// fixed pipeline's per-vertex work): pass them on.
layout(location = 0) in vec4 clipPosition;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 texCoord;  // s, t, q

// COLOR_INTERPOLATION is smooth, or flat for a draw whose primitives are
// each of one colour at all their corners (the layer defines it).
COLOR_INTERPOLATION out vec4 fragmentColor;
out vec3 fragmentTexCoord;

void main() {
  gl_Position = clipPosition;
  fragmentColor = color;
  fragmentTexCoord = texCoord;
}
