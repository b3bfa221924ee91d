#version 300 es
// Textured in GL's modulate mode: colour times texel. Luminance textures
// sample as (L, L, L, 1) and luminance-alpha as (L, L, L, A), RGB as
// (R, G, B, 1), which is what modulate does with each format.
precision highp float;

uniform sampler2D picture;

COLOR_INTERPOLATION in vec4 fragmentColor;
in vec3 fragmentTexCoord;

out vec4 pixel;

void main() { pixel = fragmentColor * textureProj(picture, fragmentTexCoord); }
