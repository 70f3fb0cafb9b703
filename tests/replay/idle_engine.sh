#!/bin/sh
# The opponent of a replay: it completes the handshake and answers pings but
# never moves, so that XBoard ends the game on time once the saved moves are
# played, and saves the final position.
variants=$1
while read -r line; do
  case $line in
    protover*) echo "feature ping=1 setboard=1 sigint=0 myname=\"idle\" variants=\"$variants\" done=1" ;;
    ping*) echo "pong ${line#ping }" ;;
    quit) exit 0 ;;
  esac
done
