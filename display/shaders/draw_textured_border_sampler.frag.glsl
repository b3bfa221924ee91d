#version 300 es
// Textured in modulate mode, for a texture clamped on both axes with
// OpenGL 1.1's GL_CLAMP and linear filtering, where the context has
// clamp-to-border sampling (OpenGL ES 3.2, desktop OpenGL; not WebGL): the
// coordinate is clamped to [0, 1] as GL_CLAMP does, and the sampler, set to
// clamp to its border (black, transparent where the format has alpha),
// blends the edge texels with the border within half a texel of the edge.
precision highp float;

uniform sampler2D picture;

COLOR_INTERPOLATION in vec4 fragmentColor;
in vec3 fragmentTexCoord;

out vec4 pixel;

void main() {
  vec2 st = clamp(fragmentTexCoord.xy / fragmentTexCoord.z, 0.0, 1.0);
  pixel = fragmentColor * texture(picture, st);
}
