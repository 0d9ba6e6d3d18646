// Helpers of the parser tests: catching a parser error and reading its record.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "expressions/MTParserException.h"

struct CaughtError {
    bool thrown = false;
    int records = 0;
    std::string code;      // of the record added last
    std::string itemName;  // of the record added last
    std::string pos;
    std::string param1;
    std::string description;
    std::string firstCode;  // of the first record
};

inline CaughtError catchError(const std::function<void()>& action)
{
    CaughtError r;
    try {
        action();
    } catch (const MTChainedExceptions& e) {
        r.thrown = true;
        r.records = e.size();
        const MTExcepData& last = e.getRecord(e.size() - 1);
        r.code = last.getCode();
        r.itemName = last.params.getParam("itemName");
        r.pos = last.params.getParam("pos");
        r.param1 = last.params.getParam("param1");
        r.description = e.getDescription();
        r.firstCode = e.getRecord(0).getCode();
    }
    return r;
}
