// The seventeen default operators of a new parser.
#pragma once

#include "expressions/MTParserItems.h"

// One default operator; its texts and its computation come from a constant
// table entry.
class MTDefaultOperator : public MTOperatorItem {
public:
    struct Definition;
    explicit MTDefaultOperator(const Definition* definition) : m_def(definition) {}

    std::string getId() const override;
    std::string getName() const override;
    std::string getUsageText() const override;
    std::string getDescription() const override;
    bool isFoldable() const override { return true; }
    double evaluate(int argCount, const double* args) override;
    int getPrecedence() const override;
    bool isUnary() const override;
    MTOperatorItem* clone() const override { return new MTDefaultOperator(m_def); }

private:
    const Definition* m_def;
};

// The default operators in the order of definition; the caller owns them.
int MTDefaultOperatorCount();
MTOperatorItem* MTCreateDefaultOperator(int index);

// x to the power y: whole exponents in the 32-bit range by repeated squaring
// (so negative bases work and 0^0 is 1), others by pow.
double MTPower(double x, double y);
