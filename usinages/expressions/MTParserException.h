// Errors of the math expression parser: parameter records, error records,
// the chained exception that carries them, and the English message table.
#pragma once

#include <exception>
#include <string>

// The code of one error and up to four named text parameters, in the order
// they were added. A fifth parameter is ignored.
class MTErrorParams {
public:
    enum { MaxParams = 4 };

    MTErrorParams() = default;
    explicit MTErrorParams(const std::string& code);
    MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1);
    MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1,
                  const std::string& name2, const std::string& value2);
    MTErrorParams(const std::string& code, const std::string& name1, const std::string& value1,
                  const std::string& name2, const std::string& value2, const std::string& name3,
                  const std::string& value3);

    void addParam(const std::string& name, const std::string& value);

    const std::string& getCode() const { return m_code; }
    int getParamCount() const { return m_count; }
    const std::string& getParamName(int i) const { return m_names[i]; }
    const std::string& getParamValue(int i) const { return m_values[i]; }
    // Value of the first parameter of that name; empty when there is none.
    std::string getParam(const std::string& name) const;
    bool hasParam(const std::string& name) const;

private:
    std::string m_code;
    std::string m_names[MaxParams];
    std::string m_values[MaxParams];
    int m_count = 0;
};

// The description of an error: its template with the parameters put in, or
// "Unknown exception: <code>" for a code the table does not hold.
std::string formatErrorMessage(const MTErrorParams& params);

// One error record: where it was raised, its parameters and its description.
struct MTExcepData {
    MTExcepData() = default;
    MTExcepData(int line, const std::string& unit, const MTErrorParams& params);

    int line = 0;
    std::string unit;
    MTErrorParams params;
    std::string description;

    const std::string& getCode() const { return params.getCode(); }
};

// Base of the parser's exceptions: the line, unit and description of the
// record added last.
class MTException : public std::exception {
public:
    int getLine() const { return m_line; }
    const std::string& getUnit() const { return m_unit; }
    const std::string& getDescription() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

protected:
    int m_line = 0;
    std::string m_unit;
    std::string m_description;
};

// A chain of one to four error records. Records beyond the fourth are dropped.
template <class TData>
class MTChainedExceptionsT : public MTException {
public:
    enum { MaxRecords = 4 };

    explicit MTChainedExceptionsT(const TData& data) { add(data); }

    void add(const TData& data)
    {
        if (m_count >= MaxRecords)
            return;
        m_records[m_count++] = data;
        m_line = data.line;
        m_unit = data.unit;
        m_description = data.description;
    }
    // Adds the records of another chain, from its last to its first.
    void merge(const MTChainedExceptionsT& other)
    {
        for (int i = other.m_count - 1; i >= 0; --i)
            add(other.m_records[i]);
    }
    int size() const { return m_count; }
    const TData& getRecord(int i) const { return m_records[i]; }

private:
    MTChainedExceptionsT() = default;
    template <class> friend class MTChainedExceptionsCollector;

    TData m_records[MaxRecords];
    int m_count = 0;
};

using MTChainedExceptions = MTChainedExceptionsT<MTExcepData>;

// A chain that starts empty, for the operations that collect the errors of a
// whole list and throw them together at the end.
template <class TData>
class MTChainedExceptionsCollector {
public:
    void add(const TData& data) { m_chain.add(data); }
    void merge(const MTChainedExceptionsT<TData>& other) { m_chain.merge(other); }
    int size() const { return m_chain.size(); }
    void throwIfAny() const
    {
        if (m_chain.size() > 0)
            throw m_chain;
    }

private:
    MTChainedExceptionsT<TData> m_chain;
};

// Builds the record with its description and throws a chain holding it.
[[noreturn]] void MTThrowError(int line, const char* unit, const MTErrorParams& params);

#define MTTHROW(unit, params) MTThrowError(__LINE__, unit, params)
