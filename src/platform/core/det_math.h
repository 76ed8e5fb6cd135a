#pragma once

namespace tvk {

// The few elementary functions the simulation calls, computed the same to the last bit on
// every build. The standard library's sinf, atan2f, ... differ between C libraries in the
// last bit now and then, and a seeded run must replay the same on the desktop and in the
// browser. These use nothing but IEEE double arithmetic (+, -, *, / and sqrt, each rounded
// once, with no fused multiply-add): the argument is reduced exactly, the result is worked
// out in double and rounded to float once, so each is within 1 ulp of the exact value and
// almost always the correctly rounded float. Special values behave as the standard ones:
// NaN gives NaN, an infinite angle gives NaN, signed zeros keep their sign.
//
// Box2D carries the same sine, cosine and arc tangent in its own header (the patch
// scripts/patches/box2d-deterministic-math.patch), so that its rotations match these.
float detSin(float x);
float detCos(float x);
// Both at once, as a rotation needs them.
void detSinCos(float x, float& sine, float& cosine);
// The angle of (x, y) in [-pi, pi], with atan2's quadrants, zeros and infinities.
float detAtan2(float y, float x);
// In [-pi/2, pi/2]; NaN outside [-1, 1].
float detAsin(float x);
// sqrt(x * x + y * y) without overflow or underflow on the way; infinite when either is,
// even with a NaN beside it.
float detHypot(float x, float y);

}  // namespace tvk
