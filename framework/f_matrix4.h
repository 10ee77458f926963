#pragma once

// A 4 x 4 matrix, row-major (row r, column c at 4r + c); the identity when created.
struct f_matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
