// The limits of the transfer line, in one place so that tests can shorten them. The defaults are
// the ones the installations that exchange data work to.
#pragma once

namespace transfer {

struct TransferTiming {
  // Server.
  int pollMs = 2000;            // the server's timer between polls
  int answerMs = 60000;         // after "ATA": for the modems' "CONNECT" in all
  int answerLineMs = 50000;     // ... and for each line meanwhile
  int requestMs = 50000;        // after "CONNECT": for the request line
  int acknowledgeMs = 5000;     // after each sending of a frame: for its "OK"
  int sendings = 5;             // sendings of one frame before the server gives up
  int staleTextMs = 10000;      // a part of a line older than this is dropped
  int refusedPasswordMs = 5000; // over TCP/IP: no call taken for this long after a refused password
  // Client.
  int modemCommandMs = 1000;    // pause after "ATZ", "ATH" and around "+++"
  int dialMs = 60000;           // after "ATDT": for "CONNECT" in all
  int dialLineMs = 50000;       // ... and for each line meanwhile
  int connectedMs = 3000;       // after "CONNECT", before the request
  int cableAnswerMs = 5000;     // after the cable's "RING": for the server's "ATA"
  int requestDelayMs = 2000;    // before the request line
  int frameMs = 10000;          // for each frame
  int checksumFailures = 3;     // failed checksums in a row that end the pull
  int hangUpMs = 2000;          // before "+++"
};

}  // namespace transfer
