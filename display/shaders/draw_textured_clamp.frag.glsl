#version 300 es
// Textured in modulate mode, for a texture with OpenGL 1.1's GL_CLAMP and
// linear filtering, which OpenGL ES lacks: the coordinate is clamped to
// [0, 1] and the four texels are blended by hand, those beyond the edge
// being the border colour, black (transparent for formats with alpha, as
// GL takes the border in the texture's own format). So within half a texel
// of a clamped edge the picture fades as in GL. Repeated axes wrap as usual.
precision highp float;

uniform sampler2D picture;
uniform vec2 clampedAxes;  // 1 where the axis has GL_CLAMP, 0 where it repeats
uniform float borderAlpha;  // 1 for RGB and luminance textures, else 0

COLOR_INTERPOLATION in vec4 fragmentColor;
in vec3 fragmentTexCoord;

out vec4 pixel;

vec4 Texel(ivec2 at, ivec2 size) {
  ivec2 wrapped = ((at % size) + size) % size;
  bvec2 beyond = bvec2(at.x < 0 || at.x >= size.x, at.y < 0 || at.y >= size.y);
  if ((beyond.x && clampedAxes.x > 0.5) || (beyond.y && clampedAxes.y > 0.5)) return vec4(0.0, 0.0, 0.0, borderAlpha);
  return texelFetch(picture, wrapped, 0);
}

void main() {
  vec2 st = fragmentTexCoord.xy / fragmentTexCoord.z;
  st = mix(st, clamp(st, 0.0, 1.0), clampedAxes);
  ivec2 size = textureSize(picture, 0);
  vec2 at = st * vec2(size) - 0.5;
  vec2 corner = floor(at);
  vec2 f = at - corner;
  ivec2 i = ivec2(corner);
  vec4 below = mix(Texel(i, size), Texel(i + ivec2(1, 0), size), f.x);
  vec4 above = mix(Texel(i + ivec2(0, 1), size), Texel(i + ivec2(1, 1), size), f.x);
  pixel = fragmentColor * mix(below, above, f.y);
}
