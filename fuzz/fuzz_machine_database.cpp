// The machine database (".mch"): read, every machine's names and properties taken, and the
// first machine made current.
#include "FuzzTarget.h"
#include "fleetbank/Fleetbank.h"

// The database's own reader, as its tests reach it.
struct FleetbankTestPeer {
    static int Read(CFleetbank& f) { return f.ReadMachineDatabase(); }
};

MIVO_FUZZ_TARGET(machine_database)
{
    const std::string path = mivofuzz::WriteScratchFile("machines.mch", data, size);
    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    if (!FleetbankTestPeer::Read(db))
        return 0;
    CString names[64], descriptions[64];
    db.GetMachinesNamesAndDescriptions(names, descriptions, 64);
    MachineProperties machine;
    db.GetCurMachineProperties(&machine);
    MachMecaProperties meca;
    db.GetCurMecaProperties(&meca);
    MachAxisProperties axis;
    db.GetCurAxisProperties(&axis);
    MachFeedProperties feed;
    db.GetCurFeedProperties(&feed);
    MachFilesProperties files;
    db.GetCurFilesProperties(&files);
    MachPortsProperties ports;
    db.GetCurPortProperties(&ports);
    MachSendProperties send;
    db.GetCurSendProperties(&send);
    MachReceiveProperties receive;
    db.GetCurReceiveProperties(&receive);
    return 0;
}
