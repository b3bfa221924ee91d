#pragma once
// The OpenGL state the layer last sent, so that each of its calls reaches
// OpenGL only when it changes something: in a browser every call crosses
// into the GPU process. ForgetGpuState (Draw.h) marks it all unknown, and
// the next use of each part sends it again; so does Open.
// Internal to display/draw/.
namespace draw {

void ForgetSentState();

// Each sends its values when they differ from those last sent.
void SendBlend(bool enabled, unsigned sourceFactor, unsigned destinationFactor);
void SendDepth(bool test, unsigned compare, bool write);
void SendColorMask(const bool mask[4]);
void SendScissor(bool test, const int box[4]);
void SendViewport(const int box[4]);
void SendClearColor(const float rgba[4]);
// The texture bound to unit 0, which is the active unit.
void SendTexture(unsigned name);
void SendSampler(unsigned name);
void SendProgram(unsigned name);
void SendVertexArray(unsigned name);
void SendArrayBuffer(unsigned name);
void SendLineWidth(float width);
void SendUnpackAlignment(int bytes);
// What fixed-pipeline code on a desktop context may have changed that
// would sway the layer's draws: culling (the layer culls in assembly) and
// the polygon mode.
void SendDrawNeutral();

// For objects about to be deleted: GL unbinds a deleted texture, sampler,
// buffer or vertex array, and a deleted program stays current.
void TextureDeleted(unsigned name);
void SamplerDeleted(unsigned name);

}  // namespace draw
