/*
 * Holds the single LayerState that the matrix, lighting and vertex code share, and rebuilds its
 * matrix products on demand. MatricesChanged only marks them stale; the next DerivedState computes
 * them once.
 */
#include "display/draw/LayerState.h"

namespace draw {

namespace {

LayerState state;

}  // namespace

LayerState& State() { return state; }

void ResetLayerState() {
  int viewport[4];
  for (int i = 0; i < 4; ++i) viewport[i] = state.viewport[i];
  state = LayerState();
  // A new LayerState has empty stacks, yet DerivedState and the matrix calls read back(), so this
  // must run before them.
  for (std::vector<Matrix4>& stack : state.stacks) stack.assign(1, IdentityMatrix());
  for (int i = 0; i < 4; ++i) state.viewport[i] = viewport[i];
}

void MatricesChanged() { state.derivedValid = false; }

const LayerState& DerivedState() {
  if (!state.derivedValid) {
    const Matrix4& modelView = state.stacks[static_cast<int>(MatrixStack::ModelView)].back();
    const Matrix4& projection = state.stacks[static_cast<int>(MatrixStack::Projection)].back();
    state.modelViewProjection = Multiply(projection, modelView);
    // A singular model-view gives the identity here.
    state.normalMatrix = Inverse(modelView);
    state.textureMatrixIsIdentity = IsIdentity(state.stacks[static_cast<int>(MatrixStack::Texture)].back());
    state.derivedValid = true;
  }
  return state;
}

}  // namespace draw
