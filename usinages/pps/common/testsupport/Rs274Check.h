// The replay of a plug-in's program in the plug-ins' tests, shared by every test folder: the
// program played by rs274 (or read by a dialect's reader into the same motion), compared with
// the host's path, each finding failing the test or printed, and the expectations of a faithful
// program.
#pragma once

#include "Rs274Motion.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

// rs274 run on 'program' in 'folder'; a program it refuses fails the test, with rs274's error
// and the program ('shown', when given, instead: the text as the plug-in wrote it).
inline Rs274Motion Rs274_Play(const std::string& program, const std::string& folder, const std::string& shown = "")
{
    Rs274Motion m = Rs274_Run(program, folder);
    EXPECT_TRUE(m.accepted) << m.error << "\n" << (shown.empty() ? program : shown);
    return m;
}

// Motion a dialect's reader made of a program, as rs274's would be: accepted when the reader
// found no error.
inline Rs274Motion Rs274_FromReader(std::vector<Rs274Move> moves, bool readWithoutError)
{
    Rs274Motion m;
    m.accepted = readWithoutError;
    m.moves = std::move(moves);
    return m;
}

// The program's motion compared with the host's path; with 'strict' each finding fails the
// test, without it the findings are printed (the table of docs/BENCHMARKS.md) and only the
// caller's own expectations are asked.
inline MotionComparison Rs274_Compare(const std::vector<CamMove>& cam, const Rs274Motion& m, bool strict = true,
                                      double tolerance = 0.001)
{
    const MotionComparison c = Motion_Compare(cam, m.moves, tolerance);
    for (const std::string& n : c.notes) {
        if (strict)
            ADD_FAILURE() << n;
        else
            std::cout << "  " << n << "\n";
    }
    return c;
}

// A program that follows the host's path: every cut reached, no point off the path, every
// cut at its feed (and, when 'technology', at the host's spindle, tool and coolant), within
// 'largest' of the path ('largest' 0: the distance is not asked). 'context' (the program)
// goes with each failure.
inline void Rs274_ExpectFaithful(const MotionComparison& c, const std::string& context = "", double largest = 0.001,
                                 bool technology = false)
{
    EXPECT_EQ(c.missing, 0) << context;
    EXPECT_EQ(c.extra, 0) << context;
    EXPECT_EQ(c.feedErrors, 0) << context;
    if (technology)
        EXPECT_EQ(c.techErrors, 0) << context;
    if (largest > 0)
        EXPECT_LT(c.largest, largest) << context;
}
