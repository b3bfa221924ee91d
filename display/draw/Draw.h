#pragma once
// The drawing layer: OpenGL 1.1's immediate mode, matrix stacks, light and
// state machine, kept on the program's side and drawn through OpenGL ES 3.0
// (WebGL 2) buffer objects and a few small GLSL ES 3.00 programs.
//
// Every effect's GL 1.1 call has one counterpart here, named after it:
//   glBegin(GL_QUADS)         -> draw::Begin(draw::Primitive::Quads)
//   glColor4f / glVertex2f    -> draw::Color / draw::Vertex
//   glMatrixMode(GL_PROJECTION); gluPerspective(...)
//                             -> draw::MatrixMode(draw::MatrixStack::Projection); draw::Perspective(...)
//   glEnable(GL_BLEND)        -> draw::Enable(draw::Feature::Blend)
//   glPolygonMode(F, GL_LINE) -> draw::PolygonMode(F, draw::PolygonFill::Outline)
//   SetPictureLineWidth(2)    -> draw::PictureLineWidth(2)
// and the state persists from call to call, as GL's does, so an effect may
// rely on what an earlier one left behind.
//
// Vertices are transformed, lit and assembled here (as GL 1.1 does per
// vertex), then gathered into one buffer and drawn in as few draw calls as
// the state allows: a run of quads with the same texture and blending is one
// upload and one draw. Drawing reaches the screen at Flush, which every
// state change that the GPU sees does by itself; call it before reading
// pixels or swapping buffers.
//
// Headers: display/draw/Primitives.h (begin/end, vertex arrays),
// Matrices.h, PipelineState.h (enables, blending, depth, culling, outline
// mode, lines, scissor, viewport, clear), Lighting.h, Textures.h.
#include "display/draw/Lighting.h"
#include "display/draw/Matrices.h"
#include "display/draw/PipelineState.h"
#include "display/draw/Primitives.h"
#include "display/draw/Textures.h"

namespace draw {

// Starts the layer on the current context (OpenGL ES 3.0, or a desktop
// context that takes GLSL ES 3.00): compiles the programs, makes the
// buffers, takes the viewport and scissor box the context has and sets
// everything else to OpenGL's initial state. False, with the reason on
// stderr, when the context cannot run it.
bool Open();
// Frees what Open made; the context must still be current.
void Close();
// True on an OpenGL ES context, false on a desktop one.
bool OnEsContext();

// Draws what is gathered. On a desktop context it (and Open) also leaves
// OpenGL's program, vertex array, buffer and sampler bindings at 0, so that
// fixed-pipeline code may run after it.
void Flush();
// The layer keeps the OpenGL state it last set and sends only what
// changes. Code that sets OpenGL state itself (a framebuffer blit and
// clear, fixed-pipeline drawing) calls this after it (and Flush before it):
// the layer then sends its whole state again at its next draw or clear.
void ForgetGpuState();
// Flush, then wait until the GPU has drawn it all (glFinish): for timing.
void Finish();

// Draws, until Close, as on WebGL 2 where the context offers more: lines
// wider than a pixel as geometry, GL_CLAMP with linear filtering from a
// bordered copy of the texture instead of a clamp-to-border sampler, and
// primitives of one colour by the smooth programs (ANGLE emulates the flat
// ones). For tests of the web build's drawing on a native context.
void DrawAsOnWebGL(bool webGLOnly);

}  // namespace draw
