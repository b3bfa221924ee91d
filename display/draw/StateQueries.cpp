// The getters of display/draw/Matrices.h and PipelineState.h for the state
// that only the layer keeps.
#include "display/draw/LayerState.h"

namespace draw {

MatrixStack GetMatrixMode() { return State().mode; }

Face GetCullFace() { return State().cullFace; }

PolygonFill GetPolygonMode(Face side) { return State().polygonFill[side == Face::Back ? kBack : kFront]; }

float GetLineWidth() { return State().lineWidth; }

}  // namespace draw
