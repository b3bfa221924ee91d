/*
 * Carries out the matrix, quaternion and camera roll arithmetic. Matrices act on column vectors,
 * so the right factor of a product applies first, and angles are in radians. Normalized gives a
 * zero vector where there is no direction, and RotationPart and EngineRoll test for that to choose
 * a fallback. EngineRoll looks for the angle at which EngineUp yields the wanted up direction.
 */
#include "SceneMath.h"

namespace {
constexpr double kTiny = 1e-12;
}  // namespace

Vec3 Normalized(Vec3 a) {
  double length = Length(a);
  return length > kTiny ? a * (1 / length) : Vec3{};
}

bool IsFinite(Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return r;
}

Vec3 operator*(const Mat3& a, Vec3 v) {
  return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z, a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
          a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Mat3 Transpose(const Mat3& a) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The triple product of the rows. It is negative for a mirroring map: the diagonal −1, 1, 1 gives
// −1.
double Determinant(const Mat3& a) {
  return Dot(Vec3{a.m[0][0], a.m[0][1], a.m[0][2]},
             Cross(Vec3{a.m[1][0], a.m[1][1], a.m[1][2]}, Vec3{a.m[2][0], a.m[2][1], a.m[2][2]}));
}

// A quaternion holds half the angle. An axis without direction leaves x, y and z at 0, which gives
// the identity.
Mat3 AxisRotation(Vec3 axis, double radians) {
  Vec3 u = Normalized(axis);
  double s = std::sin(radians / 2);
  return RotationFromQuat(Quat{u.x * s, u.y * s, u.z * s, std::cos(radians / 2)});
}

Affine operator*(const Affine& a, const Affine& b) {
  // Follows from a(b(p)) = A·(B·p + tb) + ta, so b is applied first.
  return Affine{a.linear * b.linear, a.linear * b.translation + a.translation};
}

Mat3 RotationPart(const Mat3& linear) {
  Vec3 x = Normalized(Vec3{linear.m[0][0], linear.m[1][0], linear.m[2][0]});
  Vec3 y{linear.m[0][1], linear.m[1][1], linear.m[2][1]};
  // A column squashed to nothing leaves its axis to the others.
  if (Length(x) == 0) x = Normalized(Cross(y, Vec3{linear.m[0][2], linear.m[1][2], linear.m[2][2]}));
  // The other two columns give no axis either, as with a scale of 0, so the identity is returned.
  if (Length(x) == 0) return Mat3{};
  // Takes out the part of y along x: x (1, 0, 0) and y (1, 1, 0) leave (0, 1, 0).
  y = Normalized(y - x * Dot(x, y));
  if (Length(y) == 0) {
    // In a right-handed frame z × x is y, so a lost second column is found from the third.
    y = Normalized(Cross(Vec3{linear.m[0][2], linear.m[1][2], linear.m[2][2]}, x));
    // Only x is left, so any direction across it will do. The 0.9 keeps the helper axis from being
    // parallel to x: for x = (1, 0, 0) the y axis is taken, giving (0, 0, −1).
    if (Length(y) == 0) y = Normalized(Cross(std::fabs(x.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0}, x));
  }
  // Built from x and y, not from the third column, so the result is a proper rotation even when
  // the input mirrors.
  Vec3 z = Cross(x, y);
  Mat3 r;
  const Vec3 columns[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    r.m[0][c] = columns[c].x;
    r.m[1][c] = columns[c].y;
    r.m[2][c] = columns[c].z;
  }
  return r;
}

// Each branch divides by s, four times one component, and the tests pick a component that is not
// near 0. A half turn about x has the diagonal 1, −1, −1 and trace −1, so the second branch runs
// with s = 4 and gives (1, 0, 0, 0).
Quat QuatFromRotation(const Mat3& r) {
  const auto& m = r.m;
  double trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (trace > 0) {
    double s = std::sqrt(trace + 1) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    double s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    double s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    double s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
  }
  double length = std::sqrt(Dot(q, q));
  // The negated test also catches a NaN length; both cases give the identity.
  if (!(length > kTiny)) return Quat{};
  return Quat{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Each term is a product of two components, so q and −q give the same matrix.
Mat3 RotationFromQuat(Quat q) {
  double x = q.x, y = q.y, z = q.z, w = q.w;
  Mat3 r;
  r.m[0][0] = 1 - 2 * (y * y + z * z);
  r.m[0][1] = 2 * (x * y - w * z);
  r.m[0][2] = 2 * (x * z + w * y);
  r.m[1][0] = 2 * (x * y + w * z);
  r.m[1][1] = 1 - 2 * (x * x + z * z);
  r.m[1][2] = 2 * (y * z - w * x);
  r.m[2][0] = 2 * (x * z - w * y);
  r.m[2][1] = 2 * (y * z + w * x);
  r.m[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

Quat Conjugate(Quat q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

Quat operator*(Quat p, Quat q) {
  return Quat{p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
              p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

Vec3 EngineUp(Vec3 sight, double roll) {
  Vec3 d = Normalized(sight);
  Vec3 a{-std::sin(roll), 0, std::cos(roll)};
  // Removes the part of a along the sight. If a is parallel to the sight nothing remains, and the
  // result is zero.
  return Normalized(a - d * Dot(a, d));
}

double NearestTurn(double angle, double near) {
  if (!std::isfinite(angle) || !std::isfinite(near)) return angle;
  // With angle 6.2 and near 0, the quotient 0.987 rounds to 1, which leaves 6.2 − 2π ≈ −0.083.
  return angle - 2 * kPi * std::round((angle - near) / (2 * kPi));
}

double EngineRoll(Vec3 sight, Vec3 up, double near) {
  Vec3 d = Normalized(sight);
  Vec3 u = Normalized(up - d * Dot(up, d));
  // Without a sight, or with an up along it, no roll is defined, so the caller's near is kept.
  if (Length(d) == 0 || Length(u) == 0) return near;
  // (−sin r, 0, cos r) must lie in the plane of the sight and the up, so
  // across their normal w: −sin r·w.x + cos r·w.z = 0.
  Vec3 w = Cross(d, u);
  double r;
  if (std::hypot(w.x, w.z) > 1e-9) {
    r = std::atan2(w.z, w.x);
    Vec3 a{-std::sin(r), 0, std::cos(r)};
    // Both r and r + π solve the equation; the one on the side of the wanted up is taken. Sight
    // (0, 1, 0) and up (0, 0, 1) give w = (1, 0, 0), r = 0 and a = (0, 0, 1), which needs no half
    // turn.
    if (Dot(a, u) < 0) r += kPi;
  } else {
    // The up and the sight lie in the x–z plane: the roll's circle holds
    // the up direction itself.
    r = std::atan2(-u.x, u.z);
  }
  return NearestTurn(r, near);
}
