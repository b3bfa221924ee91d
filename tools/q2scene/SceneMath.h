#pragma once
// The small amount of 3D arithmetic the importer needs, in double precision:
// vectors, 3 × 3 matrices (row-major, applied as M·v), quaternions, and the
// translation of a camera's up vector into the engine's roll angle.
#include <cmath>

inline constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// a / |a|, or zero for a vector too short to have a direction.
Vec3 Normalized(Vec3 a);
bool IsFinite(Vec3 a);

struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

Mat3 operator*(const Mat3& a, const Mat3& b);
Vec3 operator*(const Mat3& a, Vec3 v);
Mat3 Transpose(const Mat3& a);
double Determinant(const Mat3& a);
// The rotation about the axis through the angle in radians (right hand).
Mat3 AxisRotation(Vec3 axis, double radians);

// An affine transform: p ↦ linear·p + translation.
struct Affine {
  Mat3 linear;
  Vec3 translation;
};
Affine operator*(const Affine& a, const Affine& b);
inline Vec3 Apply(const Affine& a, Vec3 p) { return a.linear * p + a.translation; }

// The proper rotation within a linear map: its columns made orthonormal in
// order (x, then y, then their cross product). For rotation × scale it is
// exactly the rotation; a mirror is left to the rest, rotationᵀ·linear.
Mat3 RotationPart(const Mat3& linear);

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};
// The unit quaternion of a rotation matrix.
Quat QuatFromRotation(const Mat3& r);
// The rotation matrix of a unit quaternion.
Mat3 RotationFromQuat(Quat q);
Quat Conjugate(Quat q);
// p ⊗ q (Hamilton product, p on the left).
Quat operator*(Quat p, Quat q);
inline double Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The engine's camera: looking from the eye along sight, with roll r, its
// up direction is the part of (−sin r, 0, cos r) across the line of sight.
Vec3 EngineUp(Vec3 sight, double roll);
// The roll that makes the engine's up direction the given up (taken across
// the line of sight), the one nearest to near when two are as good. When the
// engine cannot turn that way (its roll circle meets the line of sight),
// the nearest direction it can.
double EngineRoll(Vec3 sight, Vec3 up, double near = 0);
// angle moved by whole turns to lie within half a turn of near.
double NearestTurn(double angle, double near);
