#version 300 es
// Textured in modulate mode, for a texture clamped on both axes with
// OpenGL 1.1's GL_CLAMP and linear filtering, drawn from a copy of the
// picture inside a ring of border texels (zero bytes: black, transparent
// where the format has alpha, as GL's border colour). The coordinate is
// clamped to [0, 1] as GL_CLAMP does and moved into the ring, so the
// sampler's own bilinear filter blends the edge texels with the border
// exactly where GL does: within half a texel of the edge.
precision highp float;

uniform sampler2D picture;   // the copy with its border ring
uniform vec2 innerSize;      // the picture's size in texels, without the ring

COLOR_INTERPOLATION in vec4 fragmentColor;
in vec3 fragmentTexCoord;

out vec4 pixel;

void main() {
  vec2 st = clamp(fragmentTexCoord.xy / fragmentTexCoord.z, 0.0, 1.0);
  pixel = fragmentColor * texture(picture, (st * innerSize + 1.0) / (innerSize + 2.0));
}
