// A register with an attribute the format does not know.
$PORT : "Ports" = {
  P0 : "Port 0" = {
    size byte;
    default 0x00;
    width 8;
  }, {
    value (7-0) "P0" = put : [%02x];
  };
};
